/*
 * Carries out the step reporting shared by the C hosts. Each check prints one line, and a failed
 * check asks the HostSteps error function for the code and text and adds to the failure count,
 * which HostFinish turns into the exit code. It also reads a whole file into a malloc'd buffer and
 * sleeps for a given time.
 */
#include "examples/chost/HostSteps.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

void HostCheck(HostSteps* pSteps, bool bOk, const char* szStep) {
  printf("%s %s\n", bOk ? "ok  " : "FAIL", szStep);
  if (!bOk) {
    int nCode = 0;
    const char* szError = pSteps->fnLastError(&nCode);
    printf("     %s %d: %s\n", pSteps->szErrorName, nCode, szError);
    ++pSteps->nFailures;
  }
}

void HostCheckError(HostSteps* pSteps, int nCode, const char* szText, const char* szStep) {
  int nGot = 0;
  const char* szGot = pSteps->fnLastError(&nGot);
  /* A NULL szText compares the code alone, and any error text passes. */
  const bool bOk = nGot == nCode && (szText == NULL || strcmp(szGot, szText) == 0);
  printf("%s %s (error %d: %s)\n", bOk ? "ok  " : "FAIL", szStep, nGot, szGot);
  if (!bOk) ++pSteps->nFailures;
}

int HostFinish(const HostSteps* pSteps, const char* szPassed) {
  printf("%s\n", pSteps->nFailures == 0 ? szPassed : "some steps failed");
  return pSteps->nFailures == 0 ? 0 : 1;
}

uint8_t* HostReadFile(const char* szPath, int* pnSize) {
  *pnSize = 0;
  FILE* pFile = fopen(szPath, "rb");
  if (pFile == NULL) return NULL;
  fseek(pFile, 0, SEEK_END);
  const long nSize = ftell(pFile);
  fseek(pFile, 0, SEEK_SET);
  uint8_t* pData = nSize > 0 ? malloc((size_t)nSize) : NULL;
  if (pData != NULL && fread(pData, 1, (size_t)nSize, pFile) != (size_t)nSize) {
    free(pData);
    pData = NULL;
  }
  fclose(pFile);
  *pnSize = pData ? (int)nSize : 0;
  return pData;
}

void HostSleepMillis(long nMillis) {
  /* Splits the milliseconds into seconds and nanoseconds: 1500 ms becomes 1 s and 500000000 ns. */
  struct timespec wait = {nMillis / 1000, (nMillis % 1000) * 1000000L};
  nanosleep(&wait, NULL);
}
