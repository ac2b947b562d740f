#pragma once
// Exceptions of the framework layer. Every failure that reaches the standard exception box
// is an Exception (or a kind of one) carrying the text the user reads.
#include <stdexcept>
#include <string>
#include <system_error>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) { }
    std::string Message() const { return what(); }
};

// A file could not be created or written. The message is the one the window has always shown;
// the system's reason comes beside it, for callers that tell the user more.
class EStreamError : public Exception {
public:
    EStreamError(const std::string& message, std::error_code cause) : Exception(message), cause_(cause) { }
    std::error_code Cause() const { return cause_; }

private:
    std::error_code cause_;
};

// A file could not be created: "Cannot create file <full name>".
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A file could not be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// Writing to a file failed: "Stream write error".
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A file is not an image we can read, or its data does not fit its header.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
