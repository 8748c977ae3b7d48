# Every target does its own set-up, so each works on a fresh Debian machine.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = scene build_list asset action_map binding_overrides settings loc_table

.PHONY: all setup build test play bench asan tsan fuzz format clean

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

# Each target grows its corpus in build-fuzz/fuzz/corpus/<target> from the seeds; crash inputs land
# in build-fuzz/fuzz/findings/<target>/ (keep each as a regression case under tests/).
fuzz: setup
	cmake --preset fuzz
	cmake --build build-fuzz -j $(JOBS)
	@set -e; for t in $(FUZZ_TARGETS); do \
		mkdir -p build-fuzz/fuzz/corpus/$$t build-fuzz/fuzz/findings/$$t; \
		echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
		build-fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=build-fuzz/fuzz/findings/$$t/ \
			build-fuzz/fuzz/corpus/$$t build-fuzz/fuzz/seeds/$$t; \
	done

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz
