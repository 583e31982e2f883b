#pragma once
// The texts the user sees when a statistics file cannot be written: for XLS
// `Cannot create file "<path>". <reason>`, for CSV and HTML "Cannot Create file <path>".

#include <string>

#include "common/result.h"

namespace rw {

// `why`'s system reason when it has one, else its whole message.
Error XlsFileError(const std::string& path, const Error& why);
Error TextFileError(const std::string& path, const Error& why);

}  // namespace rw
