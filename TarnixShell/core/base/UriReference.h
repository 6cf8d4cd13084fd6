#pragma once

#include <QStringView>

// The RFC 3986 URI-reference grammar (a URI or a relative reference), checked exactly: no
// white space, no characters outside the grammar, well-formed percent escapes, authority and
// IP literals as the grammar spells them.
namespace UriReference {

bool isValid(QStringView text);

} // namespace UriReference
