# Every target does its own set-up, so each works on a fresh Debian machine.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)

.PHONY: all setup build test play bench asan tsan format clean

all: build

setup:
	@tools/setup-deps

$(BUILD_DIR)/build.ninja: | setup
	cmake --preset default

build: setup $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) $(CTEST_FLAGS)

play: build
	$(BUILD_DIR)/app/arena

bench: build
	@set -e; for b in $$(find $(BUILD_DIR)/bench -name 'bench_*' -type f -perm -u+x | sort); do \
		echo "== $$b"; $$b; done

asan: setup
	cmake --preset asan
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan $(CTEST_FLAGS)

tsan: setup
	cmake --preset tsan
	cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan $(CTEST_FLAGS)

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan
