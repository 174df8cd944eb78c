/* The floor of a full moralfix run on a game directory that needs no
 * conversion: exactly the system calls that the job requires, and nothing
 * else. The look-ups of the files, ALLIES.DAT, VANTORRA.CFG, UPDATE.VT and
 * the star map read, then for each of the 100 planets a console write, an
 * open, a read and a close, an open, a write and a close. */
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char buffer[4096];

static void Look(const char* name) {
  struct stat st;
  stat(name, &st);
}

static void ReadWhole(const char* name) {
  int fd = open(name, O_RDONLY);
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
}

static void Say(const char* text) { write(1, text, strlen(text)); }

int main(void) {
  Look("ALLIES.DAT");
  Look("USERS.VT");
  Look("PLANETS.VT");
  ReadWhole("ALLIES.DAT");
  Look("VANTORRA.CFG");
  ReadWhole("VANTORRA.CFG");
  Look("UPDATE.VT");
  ReadWhole("UPDATE.VT");
  ReadWhole("MAP-A.VT");
  Say("Vantorra Moral Fixer Program\n");
  Look("PLANETS.VT");
  unsigned char record[256];
  for (int i = 0; i < 100; ++i) {
    Say(".");
    int fd = open("PLANETS.VT", O_RDWR);
    pread(fd, record, sizeof record, (off_t)i * 256);
    close(fd);
    record[5] = 100;
    fd = open("PLANETS.VT", O_RDWR);
    pwrite(fd, record, sizeof record, (off_t)i * 256);
    close(fd);
  }
  return 0;
}
