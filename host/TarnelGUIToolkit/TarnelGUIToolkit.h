// The whole GUI toolkit in one include.
#pragma once

#include "TarnelGUIToolkit/AbstractItemViewDelegate.h"
#include "TarnelGUIToolkit/ChaseDialog.h"
#include "TarnelGUIToolkit/CombinationModel.h"
#include "TarnelGUIToolkit/File.h"
#include "TarnelGUIToolkit/LocationComboBox.h"
#include "TarnelGUIToolkit/ObjectSingleton.h"
#include "TarnelGUIToolkit/ParentWindow.h"
#include "TarnelGUIToolkit/TableWidget.h"
#include "TarnelGUIToolkit/UiSingleton.h"
#include "TarnelGUIToolkit/WaitWatcher.h"
