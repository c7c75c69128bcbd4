#include "views/icons/IconFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "formats/base/Files.h"

namespace fs = std::filesystem;

namespace icon_files {

namespace {

// Decoding may allocate at most this much (a 4096 x 4096 image at 16 bits a
// channel); the limit also holds for the readers an .icns file uses inside.
constexpr int allocationLimitMB = 128;

// The pixel edge of the images in an .icns file, by element type; 0 when the
// type does not say.
int icnsEdge(const QByteArray& type) {
    static const std::pair<const char*, int> edges[] = {
        {"is32", 16},  {"icp4", 16},  {"ic04", 16},  {"ics#", 16},  {"ics4", 16},  {"ics8", 16},
        {"il32", 32},  {"icp5", 32},  {"ic05", 32},  {"ic11", 32},  {"ICN#", 32},  {"icl4", 32},
        {"icl8", 32},  {"ih32", 48},  {"ich#", 48},  {"ich4", 48},  {"ich8", 48},  {"icp6", 64},
        {"ic12", 64},  {"it32", 128}, {"ic07", 128}, {"ic08", 256}, {"ic13", 256}, {"ic09", 512},
        {"ic14", 512}, {"ic10", 1024},
    };
    for (const auto& [name, edge] : edges)
        if (type == name) return edge;
    return 0;
}

bool withinLimits(const QSize& size) { return size.width() <= maxPixels && size.height() <= maxPixels; }

// Picks the image of an .icns file to decode: the largest of at most
// maxIcnsEdge. Images whose type does not give a size are decoded to learn it.
int bestIcnsImage(QImageReader& reader) {
    const int count = reader.imageCount();
    int best = -1, bestEdge = 0;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i)) continue;
        int edge = icnsEdge(reader.subType());
        if (edge == 0) {
            QImage probe = reader.read();
            if (probe.isNull()) continue;
            edge = std::max(probe.width(), probe.height());
        }
        if (edge <= maxIcnsEdge && edge > bestEdge) {
            best = i;
            bestEdge = edge;
        }
    }
    return best;
}

bool inside(const fs::path& file, const fs::path& folder) {
    auto [f, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return f == folder.end() && file != folder;
}

}  // namespace

QImage load(const std::string& file, const std::string& bundlePath) {
    if (file.empty() || bundlePath.empty()) return {};
    std::error_code ec;
    const fs::path realBundle = fs::canonical(bundlePath, ec);
    if (ec) return {};
    const fs::path realFile = fs::canonical(file, ec);
    if (ec || !inside(realFile, realBundle)) return {};

    // Read once, then decode from memory: what was checked is what is decoded.
    // The read refuses pipes, devices and folders and checks the size first.
    auto read = files::readWhole(realFile, maxFileBytes);
    if (read.status != files::ReadStatus::ok || read.data.empty()) return {};

    static std::once_flag limited;
    std::call_once(limited, [] { QImageReader::setAllocationLimit(allocationLimitMB); });
    QByteArray bytes = QByteArray::fromStdString(read.data);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray suffix = QByteArray::fromStdString(realFile.extension().string()).mid(1).toLower();
    QImageReader reader(&buffer, suffix);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return {};

    if (reader.format() == "icns") {
        const int best = bestIcnsImage(reader);
        if (best < 0 || !reader.jumpToImage(best)) return {};
    } else if (reader.format() == "svg" || reader.format() == "svgz") {
        // Drawn, not decoded: at the largest size a tile shows, whatever the file's own size says.
        QSize declared = reader.size();
        if (!declared.isValid() || declared.isEmpty()) declared = QSize(1, 1);
        reader.setScaledSize(declared.scaled(scalableEdge, scalableEdge, Qt::KeepAspectRatio));
    } else if (const QSize declared = reader.size(); declared.isValid() && !withinLimits(declared)) {
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() || !withinLimits(image.size())) return {};
    return image;
}

}  // namespace icon_files
