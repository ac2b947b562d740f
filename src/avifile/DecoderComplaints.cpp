#include "DecoderComplaints.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace avifile {
namespace {

// A failure, or the error concealment's account of what it concealed, which it gives as news.
bool TellsOfDamage(int level, const char* format)
{
    return level <= AV_LOG_ERROR || (format && std::strncmp(format, "concealing ", 11) == 0);
}

// Frame threads decode on copies of the context, which carry its opaque pointer. Every message
// then goes on as FFmpeg's own logging has it, at the level set.
void Heard(void* from, int level, const char* format, va_list arguments)
{
    if (from && TellsOfDamage(level, format) && *static_cast<const AVClass* const*>(from) == avcodec_get_class())
        if (auto* heard = static_cast<std::atomic<bool>*>(static_cast<AVCodecContext*>(from)->opaque))
            heard->store(true, std::memory_order_relaxed);
    av_log_default_callback(from, level, format, arguments);
}

}  // namespace

void HearComplaints(AVCodecContext& codec, std::atomic<bool>& heard)
{
    static std::once_flag listening;
    std::call_once(listening, [] { av_log_set_callback(Heard); });
    codec.opaque = &heard;
}

}  // namespace avifile
