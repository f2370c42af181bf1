#pragma once

// The on-device face detection of gallery photos over OpenCV's cascade
// detector (FacePresenceDetector): the photo file is decoded (turned upright
// as its EXIF data says), searched in grey, and the faces come back in the
// photo's pixels. Without the cascade data every call fails, and the upload
// goes without boxes.

namespace nuvela {

// Makes OnDeviceFaceDetector use OpenCV. Called once by the application at start.
void installOpenCvFaceDetection();

} // namespace nuvela
