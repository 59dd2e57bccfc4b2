/*
 * Reads JSON from outside in two steps: a plain scan of the text checks how deep it nests, then
 * the library parses it. The scan needs no recursion and runs before any tree exists. For long
 * lists, ListStream receives the parser's events, builds one element at a time and passes it to
 * the callback, while streamOutsideList decides afterwards whether the text had the expected
 * shape.
 */
#include "helpers/outside_json.h"

#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace JsonUtil {

namespace {

// The byte (counted from 1) that opens a level past the limit, 0 when none does.
size_t tooDeepAt(std::string_view text) {
    // Only brackets outside strings count; a string's escapes may hide a quote.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in "a\"[" does not end the string and its
            // bracket is not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Level 512 is still accepted; the bracket opening level 513 is reported. Counting
            // from 1 leaves 0 free to mean none.
            if (++depth > outsideDepthLimit)
                return i + 1;
        } else if (c == ']' || c == '}') {
            // A stray closing bracket can take the count below zero, but the parser refuses the
            // text at that bracket, so nothing after it gets built.
            --depth;
        }
    }
    return 0;
}

// Throws the library's own error type with its syntax error number, 101, so callers need a single
// catch for malformed and too deep text.
void refuseTooDeep(std::string_view text) {
    if (const size_t at = tooDeepAt(text))
        throw Json::parse_error::create(
            101, at, "nesting deeper than " + std::to_string(outsideDepthLimit) + " levels", nullptr);
}

// SAX events of one outside object: members other than the list are skipped;
// each element of the list is built on its own by the library's tree builder
// and handed on when it closes.
class ListStream {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // Both arguments are kept by reference and must outlive the stream.
    ListStream(const std::string& listKey, const std::function<void(Json&)>& onElement)
        : m_listKey(listKey), m_onElement(onElement) {}

    // While an element is open its events go to the builder; otherwise scalar decides. Returning
    // true lets the parser go on.
    bool null() { return m_builder ? m_builder->null() : scalar(nullptr); }
    bool boolean(bool value) { return m_builder ? m_builder->boolean(value) : scalar(value); }
    bool number_integer(number_integer_t value) {
        return m_builder ? m_builder->number_integer(value) : scalar(value);
    }
    bool number_unsigned(number_unsigned_t value) {
        return m_builder ? m_builder->number_unsigned(value) : scalar(value);
    }
    bool number_float(number_float_t value, const string_t& text) {
        return m_builder ? m_builder->number_float(value, text) : scalar(value);
    }
    bool string(string_t& value) { return m_builder ? m_builder->string(value) : scalar(value); }
    bool binary(binary_t& value) { return m_builder ? m_builder->binary(value) : true; } // not in JSON text

    bool start_object(std::size_t size) { return open(false, size); }
    bool start_array(std::size_t size) { return open(true, size); }
    bool end_object() { return close(false); }
    bool end_array() { return close(true); }

    // Inside an element the name belongs to the builder. At depth 1 it is remembered for the value
    // that follows, and repeats of the list key are counted so that streamed can turn them down.
    bool key(string_t& name) {
        if (m_builder)
            return m_builder->key(name);
        if (m_depth == 1) {
            m_lastKey = name;
            if (name == m_listKey)
                ++m_keySeen;
        }
        return true;
    }

    // Returning false makes sax_parse report failure; the details are dropped because
    // streamOutsideList parses again to get the error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // True when the text was an object holding the key once, as a list.
    bool streamed() const { return m_topIsObject && m_keySeen == 1 && m_listSeen; }
    std::exception_ptr failure() const { return m_failure; }

private:
    // Depths: 1 inside the object, 2 inside the list, deeper inside an element.
    // A value outside any element: only one standing in the list counts.
    template <typename Value> bool scalar(Value&& value) {
        // Plain elements such as the 2 in {"data":[{"a":1},2]} have no closing event, so they are
        // handed on at once.
        if (m_depth == 2 && m_inList) {
            Json element(std::forward<Value>(value));
            hand(element);
        }
        return true;
    }

    // With list key "data", {"data":[{"a":1}]} goes to depth 1 at the outer brace, 2 at the list,
    // and 3 at the element, where a builder starts. Containers under other keys only move the
    // depth.
    bool open(bool array, std::size_t size) {
        if (m_builder) {
            ++m_depth;
            return array ? m_builder->start_array(size) : m_builder->start_object(size);
        }
        if (m_depth == 0)
            m_topIsObject = !array;
        else if (m_depth == 1 && array && m_lastKey == m_listKey && m_keySeen == 1) {
            m_inList = true;
            m_listSeen = true;
        } else if (m_depth == 2 && m_inList) {
            m_element = Json();
            // The builder writes into m_element by reference, so m_element must stay in place
            // until the builder is reset.
            m_builder.emplace(m_element, true);
            ++m_depth;
            return array ? m_builder->start_array(size) : m_builder->start_object(size);
        }
        ++m_depth;
        return true;
    }

    bool close(bool array) {
        // The depth drops first, so 2 here means the element itself has closed; containers nested
        // inside it leave 3 or more.
        --m_depth;
        if (m_builder) {
            const bool ok = array ? m_builder->end_array() : m_builder->end_object();
            if (m_depth == 2) {
                m_builder.reset();
                hand(m_element);
                m_element = Json();
            }
            return ok;
        }
        if (m_depth == 1)
            m_inList = false;
        return true;
    }

    // An exception is kept instead of leaving the parser, so the rest of the text is still
    // checked. Once one is held, later elements are dropped.
    void hand(Json& element) {
        if (m_failure)
            return;
        try {
            m_onElement(element);
        } catch (...) {
            m_failure = std::current_exception();
        }
    }

    const std::string& m_listKey;
    const std::function<void(Json&)>& m_onElement;
    int m_depth = 0;
    bool m_topIsObject = false;
    bool m_inList = false;
    bool m_listSeen = false;
    int m_keySeen = 0;
    std::string m_lastKey;
    Json m_element;
    std::optional<nlohmann::detail::json_sax_dom_parser<Json>> m_builder;
    std::exception_ptr m_failure;
};

} // namespace

bool nestsDeeperThanLimit(std::string_view text) {
    return tooDeepAt(text) != 0;
}

Json parseOutside(std::string_view text) {
    refuseTooDeep(text);
    return Json::parse(text);
}

bool streamOutsideList(std::string_view text, const std::string& listKey,
                       const std::function<void(Json&)>& onElement) {
    refuseTooDeep(text);
    ListStream stream(listKey, onElement);
    if (!Json::sax_parse(text.begin(), text.end(), &stream)) {
        // Malformed: the whole-tree reader throws the error callers know.
        [[maybe_unused]] const Json thrown = Json::parse(text);
        return false;
    }
    // The shape is checked before the kept exception: when the caller has to read the text whole
    // anyway, a failure from the partial pass no longer counts.
    if (!stream.streamed())
        return false;
    if (const std::exception_ptr failure = stream.failure())
        std::rethrow_exception(failure);
    return true;
}

Json parseOutsideOrDiscard(std::string_view text) {
    // Checked first because the non-throwing parse would still build the deep tree.
    if (nestsDeeperThanLimit(text))
        return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

} // namespace JsonUtil
