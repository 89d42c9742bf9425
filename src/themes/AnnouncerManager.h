#ifndef ANNOUNCER_MANAGER_H
#define ANNOUNCER_MANAGER_H

// Announcers (global ANNOUNCER): voice packs under "Announcers/", one
// folder per announcer and one subfolder per occasion ("ScreenSelectStyle
// intro", ...). Folders are looked up afresh on every call.

#include "core/global.h"
#include <vector>

class AnnouncerManager
{
public:
	AnnouncerManager();
	~AnnouncerManager();
	AnnouncerManager( const AnnouncerManager & ) = delete;
	AnnouncerManager &operator=( const AnnouncerManager & ) = delete;

	// The occasion folder of the current announcer ("…/" ), trying an older
	// folder name for some occasions; "" when none or when it is empty.
	CStdString GetPathTo( const CStdString &sFolderName ) const;
	bool HasSoundsFor( const CStdString &sFolderName ) const;

	// In listing order; a folder "Empty" (any case) is never offered.
	void GetAnnouncerNames( std::vector<CStdString> &asOut ) const;
	// True for "" (none).
	bool DoesAnnouncerExist( const CStdString &sName ) const;
	// Makes none current when the announcer does not exist.
	void SwitchAnnouncer( const CStdString &sName );
	// None, the first, ..., the last, none, ...
	void NextAnnouncer();
	const CStdString &GetCurrentAnnouncerName() const { return m_sCurAnnouncerName; }

private:
	CStdString m_sCurAnnouncerName;
};

extern AnnouncerManager *ANNOUNCER;

#endif
