#include "platform/vorbis_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace plk {

namespace {

// The samples of an Ogg Vorbis file. While a clip is being read the decoder stays
// open and remembers where it is, so a stream that reads on from where it stopped
// never seeks; a read from anywhere else (a loop's start, a second voice) seeks there
// first, to the frame. A read that reaches the clip's end closes the decoder, which
// holds its tables and the file: an effect read whole keeps neither, a loop opens
// the file again as it wraps.
class VorbisFile final : public SampleSource {
public:
    VorbisFile(std::string file, std::string clip) : file_(std::move(file)), clip_(std::move(clip)) {}
    ~VorbisFile() override { close(); }
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;

    // Reads the headers; false with `why` set when the file is not a sound the game plays.
    bool load(std::string& why) {
        if (ov_fopen(file_.c_str(), &vf_) != 0) {
            why = file_ + " is not an Ogg Vorbis file";
            return false;
        }
        open_ = true;
        why = describe();
        close();
        return why.empty();
    }

    int channels() const { return channels_; }
    int rate() const { return int(rate_); }
    size_t frames() const { return frames_; }

    size_t read(size_t first, size_t frames, std::int16_t* out) const override {
        std::lock_guard lock(mutex_);
        if (first >= frames_) return 0;
        frames = std::min(frames, frames_ - first);
        const size_t frameBytes = size_t(channels_) * sizeof(std::int16_t);
        first += offset_;
        bool ok = reopen();
        if (ok && first != at_) {
            ok = ov_pcm_seek(&vf_, ogg_int64_t(first)) == 0;
            at_ = first;
        }
        size_t got = 0;
        while (ok && got < frames) {
            int link = 0;
            const long n = ov_read(&vf_, reinterpret_cast<char*>(out + got * size_t(channels_)),
                                   int(std::min<size_t>((frames - got) * frameBytes, 1 << 16)),
                                   std::endian::native == std::endian::big, 2, 1, &link);
            if (n > 0) got += size_t(n) / frameBytes;
            else if (n != OV_HOLE) ok = false;  // a hole is a damaged page the decoder steps over
        }
        at_ += got;
        // Done with the clip, or lost in the file: the next read starts afresh.
        if (!ok || at_ >= offset_ + frames_) close();
        if (!ok && !reported_) {
            reported_ = true;
            std::cerr << "plinkora: sound clip \"" << clip_ << "\" could not be read from " << file_
                      << "; it plays silent\n";
        }
        return got;
    }

private:
    // What keeps the open file from being a sound the game plays, or "" when it is one;
    // learns its format and the clip's part of it.
    std::string describe() {
        if (!ov_seekable(&vf_)) return file_ + " cannot be searched";
        // A chained file must keep one format, or a stream would change it midway.
        for (long link = 0; link < ov_streams(&vf_); ++link) {
            const vorbis_info* info = ov_info(&vf_, int(link));
            if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1 || info->rate > 768000)
                return file_ + " is not mono or stereo at one rate";
            if (link == 0) channels_ = info->channels, rate_ = info->rate;
            else if (info->channels != channels_ || info->rate != rate_)
                return file_ + " changes its format between its parts";
        }
        const ogg_int64_t total = ov_pcm_total(&vf_, -1);
        if (total < 0) return file_ + " gives no length";
        // A sound stored with some padding on either side names its own part.
        const long long start = tag("LOOPSTART"), length = tag("LOOPLENGTH");
        if (start >= 0 && length > 0 && start + length <= total) {
            offset_ = size_t(start);
            frames_ = size_t(length);
        } else {
            offset_ = 0;
            frames_ = size_t(total);
        }
        return {};
    }

    // The decoder open on the file, which must still hold the clip as it was loaded.
    bool reopen() const {
        if (open_) return true;
        if (ov_fopen(file_.c_str(), &vf_) != 0) return false;
        open_ = true;
        at_ = 0;
        const vorbis_info* info = ov_info(&vf_, -1);
        const ogg_int64_t total = ov_pcm_total(&vf_, -1);
        if (info && info->channels == channels_ && info->rate == rate_ && total >= ogg_int64_t(offset_ + frames_))
            return true;
        close();
        return false;
    }

    void close() const {
        if (open_) ov_clear(&vf_);
        open_ = false;
    }

    // A whole number in the first part's comments, or -1.
    long long tag(const char* name) {
        vorbis_comment* vc = ov_comment(&vf_, 0);
        const char* v = vc ? vorbis_comment_query(vc, name, 0) : nullptr;
        if (!v || !*v) return -1;
        char* end = nullptr;
        const long long n = std::strtoll(v, &end, 10);
        return *end == '\0' ? n : -1;
    }

    std::string file_, clip_;
    mutable std::mutex mutex_;
    mutable OggVorbis_File vf_{};
    mutable bool open_ = false;
    int channels_ = 0;
    long rate_ = 0;
    size_t offset_ = 0, frames_ = 0;  // the clip's part of the file
    mutable size_t at_ = 0;           // the file's frame the open decoder reads next
    mutable bool reported_ = false;
};

}  // namespace

std::shared_ptr<AudioClip> openVorbisClip(const std::string& file, const std::string& clip, std::string& why) {
    auto source = std::make_shared<VorbisFile>(file, clip);
    if (!source->load(why)) return nullptr;
    return std::make_shared<AudioClip>(source->rate(), source->channels(), source->frames(), source);
}

}  // namespace plk
