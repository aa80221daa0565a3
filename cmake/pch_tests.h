// Headers that every test program uses, compiled once per build.
#pragma once
#include "pch_library.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
