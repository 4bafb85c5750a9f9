// Opening an FCE file by its name: the step the editor's Open and the command line share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

// No FCE file, of any version the editor knows, is shorter than this: the smaller header is
// 0x1F04 bytes.
constexpr std::size_t kSmallestFceFile = 0x1F04;

// "'car.fce' is not an FCE car file: it is a PNG picture!" (or "...: it is too short (0
// bytes)!") when the first bytes of a file of `size` bytes show plainly that it is none: too
// short for any FCE header, or the signature of another kind of file (pictures, archives,
// documents, programs, glTF). A file with no FCE version word is not refused here. Empty when it
// may be an FCE file; the loader then checks it whole. `head` holds the first min(size, n) bytes.
std::string NotAnFceFileText(const std::uint8_t* head, std::size_t n, std::uint64_t size,
                             const std::string& path);

// Opens `path` and loads it into `model` with LoadModel (keepTexture false). Refuses without
// waiting what is not a regular file, and a file that is plainly not an FCE file, before
// anything is read into the model. Every box names the file: the system error box ("Error:2
// (No such file or directory) reading 'car.fce'") and the boxes of a damaged file (their
// text, then the file's name on a line of its own). Load into a fresh model and keep the
// old one until this returned true: on failure `model` is released as LoadModel leaves it.
bool LoadModelFile(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                   const std::string& path);

}  // namespace vornelle
