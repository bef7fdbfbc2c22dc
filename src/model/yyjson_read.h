/* yyjson, held to the version whose read flags give the legacy tolerance.
 * The library and the tool include it instead of <yyjson.h>. */
#ifndef QOREL_YYJSON_READ_H
#define QOREL_YYJSON_READ_H

#include <yyjson.h>

#if YYJSON_VERSION_MAJOR != 0 || YYJSON_VERSION_MINOR < 12
#if !defined(QOREL_YYJSON_TEST_STANDIN) || YYJSON_VERSION_MAJOR != 0 || YYJSON_VERSION_MINOR < 10
#error "qorel needs yyjson 0.12 or a later 0.x"
#endif
/* A test build against an older yyjson, which ignores read flags it does not
 * know: the bits of 0.12, so that the rest of the code is unchanged, but
 * byte-order marks, single quotes and unquoted keys are refused. */
#define YYJSON_READ_ALLOW_BOM ((yyjson_read_flag)1 << 8)
#define YYJSON_READ_ALLOW_SINGLE_QUOTED_STR ((yyjson_read_flag)1 << 12)
#define YYJSON_READ_ALLOW_UNQUOTED_KEY ((yyjson_read_flag)1 << 13)
#endif

#endif
