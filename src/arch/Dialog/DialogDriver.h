#ifndef DIALOG_DRIVER_H
#define DIALOG_DRIVER_H

#include "arch/RageDriver.h"
#include "arch/Dialog/Dialog.h"

// Shows the boxes of the Dialog front end. OK answers ignore when the user
// asked not to see that message again.
class DialogDriver: public RageDriver
{
public:
	static DriverList m_pDriverList;

	// "" when the driver can be used, else why not.
	virtual CStdString Init() { return CStdString(); }

	virtual void Error( const CStdString &sMessage, const CStdString &sID ) = 0;
	virtual Dialog::Result OK( const CStdString &sMessage, const CStdString &sID ) = 0;
	virtual Dialog::Result OKCancel( const CStdString &sMessage, const CStdString &sID ) = 0;
	virtual Dialog::Result AbortRetryIgnore( const CStdString &sMessage, const CStdString &sID ) = 0;
	virtual Dialog::Result AbortRetry( const CStdString &sMessage, const CStdString &sID ) = 0;
};

#endif
