/*
 * Builds HTML pages laid out like the county lookup site's answers, for the loopback handlers to
 * serve. There is a ZIP answer with city, ZIP and county cells, a city answer whose county cell
 * sits two lines below the city cell, and a page with the site's error sentence.
 */
#pragma once
// Answer pages of the county lookup site, laid out as the site writes them.
#include <string>

namespace onlinetest {

inline std::string zipAnswerPage(const std::string& city, const std::string& zip, const std::string& countyState) {
    return "<!DOCTYPE html>\n<html>\n<head><title>ZIP code lookup</title></head>\n<body>\n"
           "<table class=\"results\">\n<tr>\n<td>" + city + "</td>\n<td>" + zip + "</td>\n"
           "<td><a href=\"county.php?z=" + zip + "\">" + countyState + "</a></td>\n</tr>\n</table>\n</body>\n</html>\n";
}

inline std::string cityAnswerPage(const std::string& city, const std::string& countyState) {
    // The ZIP cell is fixed at 95101, so every city answer has the same middle line between the
    // city and the county.
    return "<html>\n<body>\n<table>\n<tr>\n<td class=\"tdr\">" + city + "</td>\n<td class=\"tdr\">95101</td>\n"
           "<td class=\"tdl\"><a href=\"county.php?c=1\">" + countyState + "</a></td>\n</tr>\n</table>\n</body>\n</html>\n";
}

inline const std::string kNotFoundPage =
    "<html>\n<body>\n<p>Error : Sorry, we did not find any result.</p>\n</body>\n</html>\n";

}  // namespace onlinetest
