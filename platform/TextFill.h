#pragma once
// Messages with values in them stay whole sentences for the translator: the values go into
// printf-style places of the translated text.
#include <initializer_list>
#include <string>
#include <string_view>

// `pattern` with each "%s", "%u" or "%d" replaced by the next value and "%N$s" (and its %u, %d)
// by value N, counted from 1; "%%" is "%". A place with no value stays empty, anything else
// after a "%" stays as it is: a translation with a wrong place never reads past the values.
std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> values);
