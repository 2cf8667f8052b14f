/*
 * Gives each document its own expat parser, fed in one call.
 */
#include "tests/XmlCheck.h"

#include <expat.h>

std::string XmlError(const std::string& document)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::string error;
    // The final 1 marks the end of input, so unclosed elements fail too.
    if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_ERROR)
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    // Freed only after the error has been read from it.
    XML_ParserFree(parser);
    return error;
}
