/*
 * Assembles PDF stream objects as plain strings; /Length counts the bytes exactly as given, so
 * data to be compressed must pass through deflated() first.
 */
#include "pdf_streams.h"

#include <zlib.h>

namespace velumo::test {

std::string stream(const std::string& entries, const std::string& data) {
    return "<<" + entries + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

std::string deflated(const std::string& data, int level) {
    // Worst-case room for compress2, which then overwrites size with the length really used;
    // resize cuts the unused tail.
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              uLong(data.size()), level);
    out.resize(size);
    return out;
}

}  // namespace velumo::test
