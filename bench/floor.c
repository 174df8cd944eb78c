/* The floor of a full moralfix run on a game directory that needs no
 * conversion: exactly the system calls that the job requires, and nothing
 * else. The directory searches of the files (two for each size, as the size
 * query first asks whether the file is there and then adds up what a second
 * search finds), ALLIES.DAT, VANTORRA.CFG, UPDATE.VT and the star map read,
 * then for each of the 100 planets a console write, an open, a read and a
 * close, an open, a write and a close. Linked statically, as moralfix is. */
#define _GNU_SOURCE
#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char buffer[4096];
/* -l: the game's files are spelled in lower case: each search reads the
 *     directory to find a name's spelling, as it must when the name is
 *     not there as the program spells it, and the files are opened so.
 * -a: the read-only attribute checked after each open of PLANETS.VT, as
 *     moralfix must for a run as root (one fstat each). */
static int lower;
static int attributes;

static void CheckAttribute(int fd) {
  struct stat st;
  if (attributes && (fstat(fd, &st) != 0 || !(st.st_mode & S_IWUSR))) _exit(5);
}

static const char* Name(const char* name) {
  static char names[8][16];
  static int next;
  if (!lower) return name;
  char* n = names[next++ % 8];
  size_t i = 0;
  for (; name[i] && i < 15; ++i) n[i] = (char)tolower((unsigned char)name[i]);
  n[i] = 0;
  return n;
}

/* The directory's entries, read to the end, as a search for a name in
 * another case must. */
static void ReadDirectory(void) {
  static char entries[32768];
  int fd = open(".", O_RDONLY | O_DIRECTORY);
  while (getdents64(fd, entries, sizeof entries) > 0) {
  }
  close(fd);
}

static void Look(const char* name) {
  struct stat st;
  if (lower) ReadDirectory();
  stat(Name(name), &st);
}

static void ReadWhole(const char* name) {
  int fd = open(Name(name), O_RDONLY);
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
}

static void Say(const char* text) {
  if (write(1, text, strlen(text)) < 0) _exit(1);
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-l") == 0) lower = 1;
    if (strcmp(argv[i], "-a") == 0) attributes = 1;
  }
  char planets[16];
  strcpy(planets, Name("PLANETS.VT"));
  Look("ALLIES.DAT");
  Look("USERS.VT");
  Look("USERS.VT");
  Look("PLANETS.VT");
  Look("PLANETS.VT");
  ReadWhole("ALLIES.DAT");
  Look("VANTORRA.CFG");
  ReadWhole("VANTORRA.CFG");
  Look("UPDATE.VT");
  ReadWhole("UPDATE.VT");
  /* The map is named by UPDATE.VT and opened without a search before. */
  if (lower) ReadDirectory();
  ReadWhole("MAP-A.VT");
  Say("Vantorra Moral Fixer Program\n");
  Look("PLANETS.VT");
  unsigned char record[256];
  for (int i = 0; i < 100; ++i) {
    Say(".");
    int fd = open(planets, O_RDWR);
    CheckAttribute(fd);
    if (pread(fd, record, sizeof record, (off_t)i * 256) != sizeof record) return 1;
    close(fd);
    record[5] = 100;
    fd = open(planets, O_RDWR);
    CheckAttribute(fd);
    if (pwrite(fd, record, sizeof record, (off_t)i * 256) != sizeof record) return 1;
    close(fd);
  }
  return 0;
}
