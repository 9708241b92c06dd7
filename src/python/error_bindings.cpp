#include <exception>
#include <string>

#include "common/fatal_error.h"
#include "kit/records/input_error.h"
#include "python/bindings.h"

namespace varno::python {

namespace {

// The program's message as it prints it, without its last line end.
std::string message_of(const std::exception& error) {
    std::string text = error.what();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

void bind_errors(py::module_& m) {
    // Made once and kept: the translator below raises it for the life of the
    // interpreter.
    static py::exception<FatalError> input_error(m, "InputError", PyExc_ValueError);
    input_error.attr("__doc__") =
        "Bad input: a file that is not an instance, shared routes that do not fit, a solution that names\n"
        "a customer twice, a technique outside 1-4, negative budgets. The message is the program's.";
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const FatalError& error) {
            PyErr_SetString(input_error.ptr(), message_of(error).c_str());
        } catch (const kit::InputError& error) {
            PyErr_SetString(input_error.ptr(), message_of(error).c_str());
        }
    });
}

}  // namespace varno::python
