// Ogg Vorbis encoding of the synthesized music through libvorbisenc.
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <string>

#include "synth.h"

namespace synth {

namespace {

// A fixed stream serial: Ogg picks one at random otherwise, and two builds would differ.
constexpr int kSerial = 0x706c6b;  // "plk"
constexpr std::size_t kChunkFrames = 4096;

void appendPage(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// The libvorbis and libogg states of one encoding, released whatever happens.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    bool analysing = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
        ogg_stream_init(&stream, kSerial);
    }
    ~Encoder() {
        ogg_stream_clear(&stream);
        if (analysing) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Every packet the analysis has ready, into pages.
    void drain(std::vector<std::uint8_t>& out) {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) appendPage(out, page);
            }
        }
    }
};

}  // namespace

std::vector<std::uint8_t> encodeOggVorbis(const Audio& sound, float quality, bool loop) {
    if (sound.channels < 1) return {};
    Encoder enc;
    if (vorbis_encode_init_vbr(&enc.info, sound.channels, kSampleRate, quality) != 0) return {};
    vorbis_comment_add_tag(&enc.comment, "ENCODER", "plinkora synth_sounds");
    // A lossy stream is least exact at its two ends. A sound is stored with padding on
    // either side, and the tags say which part is the sound: a loop is padded with its
    // own end before it and its start after it, so the wrap joins two frames from the
    // middle of the stream; an effect with silence, so it starts and ends on silence.
    const std::size_t ch = static_cast<std::size_t>(sound.channels);
    const std::size_t n = sound.frames(), pad = loop ? std::min(kPadFrames, n) : kPadFrames;
    const auto& s = sound.samples;
    Audio audio;
    audio.channels = sound.channels;
    audio.samples.reserve((n + 2 * pad) * ch);
    if (loop) audio.samples.insert(audio.samples.end(), s.end() - std::ptrdiff_t(pad * ch), s.end());
    else audio.samples.resize(pad * ch, 0.0f);
    audio.samples.insert(audio.samples.end(), s.begin(), s.end());
    if (loop) audio.samples.insert(audio.samples.end(), s.begin(), s.begin() + std::ptrdiff_t(pad * ch));
    else audio.samples.resize((n + 2 * pad) * ch, 0.0f);
    vorbis_comment_add_tag(&enc.comment, "LOOPSTART", std::to_string(pad).c_str());
    vorbis_comment_add_tag(&enc.comment, "LOOPLENGTH", std::to_string(n).c_str());
    if (vorbis_analysis_init(&enc.dsp, &enc.info) != 0) return {};
    vorbis_block_init(&enc.dsp, &enc.block);
    enc.analysing = true;

    std::vector<std::uint8_t> out;
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&enc.dsp, &enc.comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&enc.stream, &id);
    ogg_stream_packetin(&enc.stream, &comments);
    ogg_stream_packetin(&enc.stream, &codebooks);
    // The audio starts on a page of its own, as decoders expect.
    ogg_page page;
    while (ogg_stream_flush(&enc.stream, &page) != 0) appendPage(out, page);

    const std::size_t frames = audio.frames(), channels = static_cast<std::size_t>(audio.channels);
    for (std::size_t at = 0; at < frames; at += kChunkFrames) {
        const std::size_t chunk = std::min(kChunkFrames, frames - at);
        float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(chunk));
        for (std::size_t i = 0; i < chunk; ++i)
            for (std::size_t c = 0; c < channels; ++c) buffer[c][i] = audio.samples[(at + i) * channels + c];
        vorbis_analysis_wrote(&enc.dsp, static_cast<int>(chunk));
        enc.drain(out);
    }
    vorbis_analysis_wrote(&enc.dsp, 0);  // the end of the stream
    enc.drain(out);
    while (ogg_stream_flush(&enc.stream, &page) != 0) appendPage(out, page);
    return out;
}

}  // namespace synth
