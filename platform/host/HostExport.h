// What libquorinhost.so shows to tests and the other stand-ins.
#pragma once

#define QUORIN_HOST_API __attribute__((visibility("default")))
