#pragma once

#include <QString>
#include <vector>

// Links whose scheme merely begins like a web scheme, in other cases or with white space
// around them: what every place that decides "this goes to the browser" must tell apart.
struct LookAlikeLink {
    const char* name;
    QString scheme; // up to and including "//", put before the host
    QString around; // white space put before and after the whole link
    bool web;

    // The link to `hostAndPath` ("c.test/devices/new?code=AB").
    QString link(const QString& hostAndPath) const {
        return around + scheme + hostAndPath + around;
    }
};

inline const std::vector<LookAlikeLink>& lookAlikeLinks() {
    static const std::vector<LookAlikeLink> links = {
        {"https", "https://", "", true},
        {"http", "http://", "", true},
        {"upper case", "HTTPS://", "", true},
        {"mixed case", "hTtP://", "", true},
        {"white space around", "https://", " \t", true},
        {"httpx", "httpx://", "", false},
        {"http+unix", "http+unix://", "", false},
        {"https-evil", "https-evil://", "", false},
        {"http.evil", "http.evil://", "", false},
        {"shttp", "shttp://", "", false},
        {"ftp", "ftp://", "", false},
        {"file", "file://", "", false},
        {"no scheme", "//", "", false},
        {"no host", "https:", "", false},
    };
    return links;
}
