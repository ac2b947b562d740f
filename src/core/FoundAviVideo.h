#pragma once
// The converter's way into an AVI file: the file found once (VideoFile.h) opened as the window
// opens one, without opening it again, FFmpeg's guess of its frame rate learnt on the way.
#include "AviVideo.h"
#include "VideoFile.h"

Expected<std::unique_ptr<AviVideo>> OpenAviVideo(avifile::VideoFilePtr found);
