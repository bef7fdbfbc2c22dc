/*
 * Carries texts and raw bytes between Java byte arrays and C, and binds native methods at load.
 * Inbound texts become heap copies, while raw bytes stay borrowed until released with the same
 * array. A 0 from either inbound path means a Java exception is pending, so the caller must return
 * to Java before ordinary JNI calls.
 */
#include "jni_text.h"

#include <stdlib.h>
#include <string.h>

static int jq_oom(JNIEnv *env) {
  jclass oom = (*env)->FindClass(env, "java/lang/OutOfMemoryError");
  if (oom != NULL) (*env)->ThrowNew(env, oom, "qorel: no memory for a text argument");
  return 0;
}

int jq_in(JNIEnv *env, jbyteArray array, char **out) {
  *out = NULL;
  if (array == NULL) return 1;
  jsize n = (*env)->GetArrayLength(env, array);
  /* Widening before the addition keeps n + 1 from overflowing jsize, and the extra byte gives an
     empty array a real block. */
  char *text = malloc((size_t)n + 1);
  if (text == NULL) return jq_oom(env);
  (*env)->GetByteArrayRegion(env, array, 0, n, (jbyte *)text);
  text[n] = 0;
  *out = text;
  return 1;
}

jbyteArray jq_out(JNIEnv *env, const char *text) {
  if (text == NULL) return NULL;
  jsize n = (jsize)strlen(text);
  jbyteArray array = (*env)->NewByteArray(env, n);
  if (array != NULL) (*env)->SetByteArrayRegion(env, array, 0, n, (const jbyte *)text);
  return array;
}

int jq_bytes(JNIEnv *env, jbyteArray array, JqBytes *out) {
  out->data = NULL;
  out->length = 0;
  if (array == NULL) return 1;
  out->data = (*env)->GetByteArrayElements(env, array, NULL);
  if (out->data == NULL) return 0; /* OutOfMemoryError is pending */
  out->length = (uint64_t)(*env)->GetArrayLength(env, array);
  return 1;
}

void jq_bytes_release(JNIEnv *env, jbyteArray array, JqBytes *bytes) {
  /* JNI_ABORT discards a copy without writing it back, so changes made through data may be lost. */
  if (bytes->data != NULL) (*env)->ReleaseByteArrayElements(env, array, bytes->data, JNI_ABORT);
}

jint jq_register(JavaVM *vm, const char *class_name, const JNINativeMethod *methods, jint count) {
  JNIEnv *env = NULL;
  if ((*vm)->GetEnv(vm, (void **)&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  jclass cls = (*env)->FindClass(env, class_name);
  if (cls == NULL) return JNI_ERR;
  if ((*env)->RegisterNatives(env, cls, methods, count) != 0) return JNI_ERR;
  return JNI_VERSION_1_6;
}
