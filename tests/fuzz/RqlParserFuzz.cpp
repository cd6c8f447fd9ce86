// RQL statements reach the engine from every session and, later, from an editor window: any byte
// sequence must either parse or fail with an error inside the statement, never crash, hang or
// recurse deeply. The same input is also tried as a LIKE pattern.
#include "base/platform/engine/rql/LikePattern.h"
#include "base/platform/engine/rql/Parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace kez::engine::rql;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const ParseResult result = Parser::Parse(input);
    if (result) {
        if (ToText(*result.statement).empty())
            std::abort();
    } else if (result.error.message.empty() || result.error.offset > size || result.error.line < 1 ||
               result.error.column < 1) {
        std::abort();
    }

    if (const auto pattern = LikePattern::Compile(input)) {
        // A pattern without wildcards, sets or escapes stands for itself.
        if (input.find_first_of("*?[\\") == std::string_view::npos && !pattern->Matches(input))
            std::abort();
        pattern->Matches("SELECT * FROM [t] WHERE a = 'x'");
    }
    return 0;
}
