#include "error_text.h"

#include <mupdf/fitz.h>

#include <filesystem>
#include <system_error>

namespace velumo {

std::string error_text(const mu::Error& error) {
    switch (error.code()) {
    case FZ_ERROR_LIMIT:
        return "Belge, programın işleyebileceği sınırları aşıyor.";
    case FZ_ERROR_SYSTEM:
        return "Bellek ya da dosya erişimi yetmedi.";
    case FZ_ERROR_UNSUPPORTED:
        return "Belge, desteklenmeyen bir PDF özelliği kullanıyor.";
    default:
        return "Belgenin bir bölümü bozuk ya da okunamıyor.";
    }
}

Failure open_failure(const std::string& path, const mu::Error& error) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return Failure("Dosya bulunamadı: " + path);
    if (error.code() == FZ_ERROR_SYSTEM)
        return Failure("Dosya okunamadı: " + path, error.what());
    if (error.code() == FZ_ERROR_LIMIT)
        return Failure(error_text(error), error.what());
    return Failure("Bu dosya bir PDF değil ya da onarılamayacak kadar bozuk.", error.what());
}

}  // namespace velumo
