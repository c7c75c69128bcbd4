#pragma once
// Icon image files read within limits: what is checked is what is decoded.
#include <QImage>
#include <cstddef>
#include <string>

namespace icon_files {

// Limits on an icon file, checked before it is decoded.
constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;
constexpr int maxPixels = 4096;
// Largest image taken from a multi-image .icns file.
constexpr int maxIcnsEdge = 1024;
// The edge a scalable (SVG) icon is drawn at.
constexpr int scalableEdge = 256;

// Loads an image file as an application icon. A null image when the file is
// missing, unreadable, not a regular file, corrupt, over maxFileBytes or
// maxPixels a side, or when its real path is not inside the real path of the
// bundle folder bundlePath. From an .icns file, the largest image of at most
// maxIcnsEdge pixels.
QImage load(const std::string& file, const std::string& bundlePath);

}  // namespace icon_files
