#include "input.h"

#include <cstdlib>
#include <iostream>

#include "core/atomic_write.h"
#include "core/errors.h"
#include "engine/saving.h"
#include "mupdf/error.h"

namespace velumo::cli {

namespace {

std::string password_for(const Args& args) {
    if (args.has("password-stdin")) {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }
    if (const char* env = std::getenv("VELUMO_PASSWORD"))
        return env;
    throw Failure("Belge parola korumalı: parolayı VELUMO_PASSWORD ortam değişkeniyle ya da --password-stdin ile verin.");
}

}  // namespace

void open_input(const Args& args, Session& session) {
    const std::string& path = args.positional(0);
    try {
        mu::Document doc = mu::Document::open_file(path);
        std::string password;
        if (doc.needs_password()) {
            password = password_for(args);
            if (!doc.authenticate(password))
                throw Failure("Parola yanlış.");
        }
        session.adopt(std::move(doc), path, password);
    } catch (const mu::Error& e) {
        throw Failure(std::string("Dosya açılamadı: ") + e.what());
    }
}

mu::PageHolder open_page(const Args& args, const mu::Document& doc) {
    return doc.load_page(args.page_index(doc.page_count()));
}

mu::Bytes write_output(const Args& args, const Session& session) {
    mu::Bytes bytes = engine::saved_bytes(session);
    write_file_atomically(args.require("o"), bytes);
    return bytes;
}

int write_new_document(const Args& args, mu::Document doc) { return write_new_document(args, std::move(doc), Session()); }

int write_new_document(const Args& args, mu::Document doc, const Session& source) {
    write_file_atomically(args.require("o"), engine::saved_bytes(std::move(doc), source));
    return 0;
}

}  // namespace velumo::cli
