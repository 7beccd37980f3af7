// How the projections fill a 250 m cell from the source posts.
#pragma once

#include <string>

namespace tessaret {

enum class Resampling {
  Last,     // every post goes to its nearest cell; the last one in order wins
  Nearest,  // each cell takes the source post nearest to its centre
  Average,  // each cell takes the mean of the valid posts that fall into it
};

// "last", "nearest" or "average"; UsageError for any other text.
Resampling ParseResampling(const std::string& text);
const char* ResamplingName(Resampling r);

}  // namespace tessaret
