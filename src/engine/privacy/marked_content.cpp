/*
 * Copies a decoded content stream token by token, leaving out the optional-content sections and
 * XObject drawings that two callbacks pick. The lexer cuts the stream into consecutive pieces,
 * white space and comments included, so appending the pieces in turn gives back the input byte for
 * byte. cut_content appends them as they come and decides only at an operator, when its operands
 * are already in the output. A cut therefore truncates the output to where those operands began,
 * and for a section it also stops copying until the matching EMC.
 */
#include "marked_content.h"

#include <vector>

namespace velumo::engine {

namespace {

bool is_white(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool is_delimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

enum class Kind { white, name, string, other, keyword, open_array, close_array, open_dict, close_dict };

struct Token {
    Kind kind;
    std::string_view text;
};

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}
    bool done() const { return at_ >= s_.size(); }
    std::size_t position() const { return at_; }

    // Needs done() to be false, because s_[at_] is read unchecked. Each call consumes at least one
    // byte, which is what lets the loop in cut_content end.
    Token next() {
        const std::size_t start = at_;
        const char c = s_[at_];
        if (is_white(c)) {
            while (at_ < s_.size() && is_white(s_[at_]))
                ++at_;
            return {Kind::white, s_.substr(start, at_ - start)};
        }
        // A comment passes as white space, so an operator name written inside it is copied but not
        // acted on.
        if (c == '%') {
            while (at_ < s_.size() && s_[at_] != '\n' && s_[at_] != '\r')
                ++at_;
            return {Kind::white, s_.substr(start, at_ - start)};
        }
        if (c == '(')
            return literal_string(start);
        // The two-character tokens are tested before the single '<', or a dictionary would be read
        // as a hexadecimal string up to its first '>'.
        if (c == '<' && at_ + 1 < s_.size() && s_[at_ + 1] == '<')
            return advance(start, 2, Kind::open_dict);
        if (c == '>' && at_ + 1 < s_.size() && s_[at_ + 1] == '>')
            return advance(start, 2, Kind::close_dict);
        if (c == '<') {
            while (at_ < s_.size() && s_[at_] != '>')
                ++at_;
            return advance(start, at_ < s_.size() ? 1 : 0, Kind::string, true);
        }
        if (c == '[')
            return advance(start, 1, Kind::open_array);
        if (c == ']')
            return advance(start, 1, Kind::close_array);
        if (c == '/') {
            ++at_;
            regular();
            return {Kind::name, s_.substr(start, at_ - start)};
        }
        if (is_delimiter(c))  // a stray ')', '>', '{' or '}'
            return advance(start, 1, Kind::other);
        regular();
        const std::string_view word = s_.substr(start, at_ - start);
        // A word of digits, signs and points alone is an operand; any other word, such as "Do" or
        // "T*", is taken for an operator.
        const bool number = word.find_first_not_of("0123456789.+-") == std::string_view::npos;
        return {number ? Kind::other : Kind::keyword, word};
    }

    // After the keyword ID of an inline image: its data up to and with the EI that ends it.
    void skip_inline_image_data() {
        if (at_ < s_.size() && is_white(s_[at_]))
            ++at_;
        while (at_ + 1 < s_.size()) {
            // Image data may hold the bytes "EI" by chance, so they count only with white space
            // before them and white space, a delimiter or the end of the content after them.
            if (s_[at_] == 'E' && s_[at_ + 1] == 'I' && (at_ == 0 || is_white(s_[at_ - 1])) &&
                (at_ + 2 >= s_.size() || is_white(s_[at_ + 2]) || is_delimiter(s_[at_ + 2]))) {
                at_ += 2;
                return;
            }
            ++at_;
        }
        at_ = s_.size();
    }

private:
    Token advance(std::size_t start, std::size_t length, Kind kind, bool from_here = false) {
        at_ = (from_here ? at_ : start) + length;
        return {kind, s_.substr(start, at_ - start)};
    }
    void regular() {
        while (at_ < s_.size() && !is_white(s_[at_]) && !is_delimiter(s_[at_]))
            ++at_;
    }
    Token literal_string(std::size_t start) {
        int depth = 0;
        while (at_ < s_.size()) {
            const char c = s_[at_++];
            // The escaped byte is stepped over, so "(a\)b)" is one string; unescaped parentheses
            // nest through depth, as in "(a(b)c)".
            if (c == '\\')
                ++at_;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                break;
        }
        // A backslash as the last byte moves at_ one past the end; clamping it restores at_ <=
        // s_.size().
        at_ = std::min(at_, s_.size());
        return {Kind::string, s_.substr(start, at_ - start)};
    }

    std::string_view s_;
    std::size_t at_ = 0;
};

}  // namespace

CutContent cut_content(std::string_view content, const ContentCut& cut) {
    CutContent result;
    std::string& out = result.content;
    out.reserve(content.size());
    Lexer lexer(content);
    // The operands of the operator to come: where they start in the output, and the names among
    // them (a BDC's tag and properties, a Do's XObject).
    std::size_t operands_start = 0;
    std::vector<std::string_view> names;
    int nesting = 0;  // arrays and dictionaries open among the operands
    int hidden = 0;   // marked-content sections open inside a section being cut
    while (!lexer.done()) {
        const Token token = lexer.next();
        if (hidden == 0)
            out.append(token.text);
        switch (token.kind) {
        case Kind::white:
            continue;
        case Kind::open_array:
        case Kind::open_dict:
            ++nesting;
            continue;
        case Kind::close_array:
        case Kind::close_dict:
            nesting = std::max(0, nesting - 1);
            continue;
        case Kind::name:
            // Names inside an array or dictionary are not operands of their own: "/Span <</MCID
            // 0>> BDC" leaves only "Span" here.
            if (nesting == 0)
                names.push_back(token.text.substr(1));
            continue;
        case Kind::string:
        case Kind::other:
            continue;
        case Kind::keyword:
            if (nesting > 0)
                continue;  // true, false and null inside an inline dictionary
            break;
        }
        const std::string_view op = token.text;
        if (op == "ID") {  // the inline image's data, up to and with its EI, goes with the image
            // The data is skipped inside a hidden section too, since raw bytes reading "EMC" would
            // otherwise close it early.
            const std::size_t data = lexer.position();
            lexer.skip_inline_image_data();
            if (hidden == 0)
                out.append(content.substr(data, lexer.position() - data));
        } else if (hidden > 0) {
            if (op == "BDC" || op == "BMC")
                ++hidden;
            else if (op == "EMC")
                --hidden;
        } else if ((op == "BDC" && names.size() == 2 && names[0] == "OC" && cut.section && cut.section(names[1])) ||
                   (op == "Do" && names.size() == 1 && cut.xobject && cut.xobject(names[0]))) {
            // Takes back the operands and the operator just appended: "q /X Do Q" is cut to "q"
            // and then continues as "q Q". With BDC, hidden starts at 1 for the section's own EMC,
            // and sections nested in it raise and lower the count.
            out.resize(operands_start);
            ++result.removed;
            hidden = op == "BDC" ? 1 : 0;
        }
        names.clear();
        operands_start = out.size();
    }
    return result;
}

}  // namespace velumo::engine
