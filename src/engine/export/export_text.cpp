#include "export_text.h"

#include "core/atomic_write.h"
#include "engine/text/plain_text.h"

namespace velumo::engine {

std::string document_text(const mu::Document& doc) {
    std::string text;
    const int total = doc.page_count();
    for (int i = 0; i < total; ++i)
        text += "--- Sayfa " + std::to_string(i + 1) + " ---\n" + page_plain_text(doc, i) + "\n";
    return text;
}

void export_text(const mu::Document& doc, const std::filesystem::path& file) {
    const std::string text = document_text(doc);
    mu::Bytes bytes;
    bytes.reserve(text.size());
    for (char c : text) {
#ifdef _WIN32
        if (c == '\n')
            bytes.push_back('\r');
#endif
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    write_file_atomically(file, bytes);
}

}  // namespace velumo::engine
