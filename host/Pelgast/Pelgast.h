// The client's device models and message managers in one include.
#pragma once

#include "Pelgast/DeviceManagerModel.h"
#include "Pelgast/ErrorInfoMgr.h"
#include "Pelgast/InformationMgr.h"
#include "Pelgast/VideoDeviceNodeParam.h"
