#pragma once
// Stream objects for PDF files written by hand, and deflated data to put in them.

#include <string>

namespace velumo::test {

// "<<{entries} /Length n>>", then the data as the stream's content.
std::string stream(const std::string& entries, const std::string& data);

// The data deflated (zlib) at a level from 0 (stored only) to 9.
std::string deflated(const std::string& data, int level = 9);

}  // namespace velumo::test
