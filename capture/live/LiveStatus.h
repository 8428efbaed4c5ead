#ifndef VESKAR_LIVESTATUS_H
#define VESKAR_LIVESTATUS_H

// Values of the live detection control's LiveDetectStatusEvent that the live dialogs act on.
// Any other value above 0 is a success only for the alternative dialog, which takes every
// positive value as one; any other value below 0 is a failed detection there.
namespace liveStatus {

constexpr int qualifiedImage = 3; // a qualified face image was taken: fetch image 0
constexpr int noQualifiedImage = 0; // the search ended without a qualified image
// Detection failed; also the status a capture starts with, so one ended before any event failed.
constexpr int detectionFailed = -1;

} // namespace liveStatus

#endif // VESKAR_LIVESTATUS_H
