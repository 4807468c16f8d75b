/* What the C hosts share: one line per checked step with the core's error on a failure, a count of
 * the failures, reading a file into memory and a short sleep. */
#ifndef VELUNORA_EXAMPLES_CHOST_HOSTSTEPS_H
#define VELUNORA_EXAMPLES_CHOST_HOSTSTEPS_H

#include <stdbool.h>
#include <stdint.h>

/* The error a step reports: libGetLastError or libDBGetLastError. */
typedef const char* (*HostLastError)(int* pnCode);

typedef struct {
  HostLastError fnLastError;
  const char* szErrorName; /* "last error", "store error" */
  int nFailures;
} HostSteps;

/* Prints "ok" or "FAIL" and the step; a failed step also prints the error and is counted. */
void HostCheck(HostSteps* pSteps, bool bOk, const char* szStep);
/* Passes when the last error has nCode and, unless szText is NULL, that text. */
void HostCheckError(HostSteps* pSteps, int nCode, const char* szText, const char* szStep);
/* Prints szPassed or "some steps failed"; the exit code: 0 when no step failed, else 1. */
int HostFinish(const HostSteps* pSteps, const char* szPassed);

/* The whole file in a buffer the caller frees; NULL (and *pnSize 0) when it cannot be read or is empty. */
uint8_t* HostReadFile(const char* szPath, int* pnSize);
void HostSleepMillis(long nMillis);

#endif
