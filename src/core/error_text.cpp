#include "error_text.h"

#include <mupdf/fitz.h>

#include <filesystem>
#include <new>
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

std::string user_message(const std::exception& error) {
    if (const auto* mu_error = dynamic_cast<const mu::Error*>(&error))
        return error_text(*mu_error);
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "Bellek yetmedi.";
    return error.what();
}

std::string failure_detail(const std::exception& error) {
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return failure->detail();
    if (dynamic_cast<const mu::Error*>(&error))
        return error.what();
    return {};
}

}  // namespace velumo
