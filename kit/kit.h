// kit/kit.h -- the whole window kit at once, for the modules that use most of it.
#pragma once
#include "kit/colours.h"
#include "kit/editor.h"
#include "kit/fatal.h"
#include "kit/form.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/picklist.h"
#include "kit/window.h"
