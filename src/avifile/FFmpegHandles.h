/*
 * Ties each FFmpeg C object to a stateless deleter calling the library's matching release
 * function, so that a unique_ptr releases it once and skips null.
 */
#pragma once
// One owner for each FFmpeg object the layer holds.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace avifile {

// For contexts opened as input; closing also closes the file avformat_open_input opened itself.
// FFmpeg nulls only the by-value parameter here.
struct FormatContextCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// Fits contexts from avio_open; buffered output is flushed before the close, whose result is
// dropped.
struct IoContextCloser {
    void operator()(AVIOContext* context) const { avio_closep(&context); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
// Drops the frame's own buffer references too; pixels another frame still references stay alive.
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct ParserCloser {
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
// Gives up one reference; the data goes with the last one.
struct BufferUnref {
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferUnref>;
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserCloser>;

}  // namespace avifile
