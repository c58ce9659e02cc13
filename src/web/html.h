// The pieces every operator page is built from. Every text that comes from the run, the
// settings or a request goes through escapeHtml before it is part of a page.
#ifndef KESTAVO_WEB_HTML_H_
#define KESTAVO_WEB_HTML_H_

#include <string>
#include <string_view>

namespace kestavo::web {

// & < > " ' as character references; control characters other than tab and line
// breaks dropped, so that no text becomes markup or breaks the page.
std::string escapeHtml(std::string_view text);

// A whole page: head with the style, the page token as <meta name="csrf"> when one is
// given, the navigation between the pages, `title` as heading and `body` below it.
// `tabState`, when given, leads the document's title, so a browser tab shows it.
std::string htmlPage(std::string_view title, std::string_view pageToken, std::string_view body,
                     std::string_view tabState = "");

// The Content-Security-Policy of every answer: nothing from elsewhere, inline styles, and
// no script but the one that carries `scriptNonce` (none at all when it is empty).
std::string contentSecurityPolicy(std::string_view scriptNonce);

// The hidden field that carries the page token in a form.
std::string pageTokenField(std::string_view pageToken);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_HTML_H_
