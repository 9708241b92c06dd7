#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "common/fatal_error.h"
#include "python/bindings.h"
#include "results/records/input_error.h"

namespace varno::python {

namespace {

// The program's message as it prints it, without its last line end and
// without the line that tells a console user the program stops: a Python
// caller goes on.
std::string message_of(const std::exception& error) {
    std::string text = error.what();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    constexpr std::string_view stop_line = "\nAborting...";
    if (text.size() >= stop_line.size() && std::string_view(text).substr(text.size() - stop_line.size()) == stop_line)
        text.resize(text.size() - stop_line.size());
    return text;
}

// An input file that could not be opened raises what Python's own open
// raises for it: errno, strerror and filename set. A missing one is also an
// InputError, so that the callers who caught every refused input before go
// on catching it.
void raise_unopened(const UnopenedFileError& error, PyObject* missing_file_error) {
    const int number = error.error_number() != 0 ? error.error_number() : ENOENT;
    // OSError itself picks the subclass of the number (PermissionError, ...).
    PyObject* type = number == ENOENT ? missing_file_error : PyExc_OSError;
    py::object raised =
        py::reinterpret_borrow<py::object>(type)(number, std::strerror(number), py::str(error.path()));
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
}

}  // namespace

void bind_errors(py::module_& m) {
    // Made once and kept: the translator below raises them for the life of
    // the interpreter.
    static py::exception<FatalError> input_error(m, "InputError", PyExc_ValueError);
    input_error.attr("__doc__") =
        "Bad input: a file that is not an instance, shared routes that do not fit, a solution that names\n"
        "a customer twice, a technique outside 1-4, negative budgets. The message is the program's, without\n"
        "its closing \"Aborting...\".";
    // FileNotFoundError first, so that its constructor and str() are the ones
    // an instance gets. Never released, as the built-in exceptions are not.
    static PyObject* const missing_file_error = PyErr_NewExceptionWithDoc(
        "varno._varno.MissingFileError",
        "A file to read that does not exist: a FileNotFoundError (errno, strerror and filename as open\n"
        "sets them) and an InputError.",
        py::make_tuple(py::reinterpret_borrow<py::object>(PyExc_FileNotFoundError), input_error).ptr(), nullptr);
    if (missing_file_error == nullptr) throw py::error_already_set();
    m.attr("MissingFileError") = py::reinterpret_borrow<py::object>(missing_file_error);
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const UnopenedFileError& error) {
            raise_unopened(error, missing_file_error);
        } catch (const FatalError& error) {
            PyErr_SetString(input_error.ptr(), message_of(error).c_str());
        } catch (const results::InputError& error) {
            PyErr_SetString(input_error.ptr(), message_of(error).c_str());
        }
    });
}

}  // namespace varno::python
