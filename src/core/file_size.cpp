/*
 * Formats a byte count as text, rounding ties to even before the number is printed.
 */
#include "file_size.h"

#include <cmath>

namespace velumo {

QString _file_size(std::uint64_t size) {
    if (size < 1048576)
        return QString::number(static_cast<long long>(std::nearbyint(size / 1024.0))) + " KB";
    // 1310720 bytes make 12.5 tenths, rounded to 12: "1,2 MB".
    const double tenths = std::nearbyint(size / 1048576.0 * 10);
    QString text = QString::number(tenths / 10, 'f', 1);
    text.replace('.', ',');
    return text + " MB";
}

}  // namespace velumo
