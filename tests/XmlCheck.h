#ifndef VIMETRA_TESTS_XMLCHECK_H
#define VIMETRA_TESTS_XMLCHECK_H

#include <string>

// Parses a document with expat; returns "" when it is well-formed, else
// the parser's message and line.
std::string XmlError(const std::string& document);

#endif
