// Boost.URL is compiled into the gateway from its sources: Debian ships it header-only.
#include <boost/url/src.hpp>
