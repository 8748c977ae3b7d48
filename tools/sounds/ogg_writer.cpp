// Ogg Vorbis through libvorbisenc: headers first, then the samples in blocks of 1024, each block
// analysed and its packets paged out; the end of stream flushes the last page.
#include "ogg_writer.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>

namespace sound_tool {

namespace {
constexpr int STREAM_SERIAL = 0x41524e41;  // any fixed number keeps the output repeatable
constexpr int BLOCK = 1024;

// Without flush, libogg hands out a page only once enough data has gathered; with flush it also
// gives up a part-filled one. Both calls return 0 when there is nothing to write, which ends the
// loop.
void writePages(ogg_stream_state& stream, std::ofstream& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}
}  // namespace

bool writeOgg(const std::filesystem::path& file, const Buffer& samples, int rate, float quality,
              std::string& error) {
    // Opening truncates the file first, so a refusal by the encoder below leaves an empty file
    // behind.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot open " + file.string();
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    // The 1 is the channel count, which is why only buffer[0] is filled further down.
    if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "the encoder refuses this rate and quality";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "arena sound generator");
    vorbis_dsp_state dsp;
    vorbis_block block;
    // The analysis state is built on info, and the block on the analysis state, so they are set up
    // in this order and cleared in reverse at the end.
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, STREAM_SERIAL);

    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Vorbis requires audio to begin on a fresh page, so the three header packets are flushed out
    // before samples go in.
    writePages(stream, out, true);

    // The last round tells the encoder the stream has ended and drains it.
    std::size_t at = 0;
    bool done = false;
    while (!done) {
        // at never passes the size, so the subtraction cannot wrap. 2500 samples give rounds of
        // 1024, 1024, 452 and then 0; an empty buffer goes straight to the closing round.
        const std::size_t count = std::min<std::size_t>(BLOCK, samples.size() - at);
        if (count == 0) {
            // Writing zero samples is how libvorbis is told that the stream has ended.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, BLOCK);
            for (std::size_t i = 0; i < count; ++i) {
                buffer[0][i] = std::clamp(samples[at + i], -1.0f, 1.0f);
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        // The encoder looks ahead, so a round may yield no block or several; it has to be drained
        // each time.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // The packet argument is null because packets are collected from the bitrate manager
            // below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                writePages(stream, out, false);
            }
        }
        if (count == 0) {
            done = true;
        }
    }
    writePages(stream, out, true);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Stream errors stay set, so a page write that failed earlier is noticed here, after the
    // encoder state has been released.
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace sound_tool
