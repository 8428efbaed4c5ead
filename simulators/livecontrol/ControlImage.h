#ifndef VESKAR_LIVECONTROL_CONTROLIMAGE_H
#define VESKAR_LIVECONTROL_CONTROLIMAGE_H

#include <string>

// The pictures the control hands out and shows.
namespace controlImage {

// The sample face inside the control (a JPEG file's bytes).
std::string sampleFace();

// The bytes of `path`, or the sample face for an empty path; false when the file cannot be read.
bool fileBytes(const std::wstring &path, std::string *bytes);

// Base64 of `bytes` in lines of 76 characters, each ended by CR LF, as the vendor's control
// delivers its images.
std::wstring wrappedBase64(const std::string &bytes);

} // namespace controlImage

#endif // VESKAR_LIVECONTROL_CONTROLIMAGE_H
