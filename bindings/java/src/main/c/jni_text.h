/* Helpers of the JNI glue: texts cross as byte arrays of UTF-8 (JNI's own
 * string functions use modified UTF-8, which differs for U+0000 and for
 * characters outside the Basic Multilingual Plane). */
#ifndef QOREL_JNI_TEXT_H
#define QOREL_JNI_TEXT_H

#include <jni.h>
#include <stdint.h>

/* Copies a byte array into a new NUL-terminated text (*out NULL for a null
 * array); 0 after throwing OutOfMemoryError. Free *out with free(). */
int jq_in(JNIEnv *env, jbyteArray array, char **out);

/* A new byte array holding text up to its first zero byte; NULL for NULL. */
jbyteArray jq_out(JNIEnv *env, const char *text);

/* The elements of a byte array, borrowed until jq_bytes_release. */
typedef struct {
  jbyte *data;
  uint64_t length;
} JqBytes;

/* 0 after throwing OutOfMemoryError; a null array gives NULL and 0. */
int jq_bytes(JNIEnv *env, jbyteArray array, JqBytes *out);
void jq_bytes_release(JNIEnv *env, jbyteArray array, JqBytes *bytes);

/* Binds the native methods of class_name at load time, so a method that has
 * no C function fails the load instead of a later call. */
jint jq_register(JavaVM *vm, const char *class_name, const JNINativeMethod *methods, jint count);

#endif
