#ifndef WHEEL_ITEM_DATA_H
#define WHEEL_ITEM_DATA_H

// One record of the music wheel: a song, a course, a section header, a
// special entry (roulette, random, portal) or a mode-menu entry. Records
// are held by value in the wheel's sort lists; songs and courses belong to
// the song library.

#include "core/global.h"
#include "gamestate/GameCommand.h"
#include "widgets/WheelItemBaseData.h"
#include <memory>

class Course;
class Song;

struct WheelItemData: WheelItemBaseData
{
	WheelItemData() {}
	WheelItemData( WheelItemType type, Song *pSong, WheelText sSectionName, Course *pCourse, const RageColor &color ):
		WheelItemBaseData( type, std::move( sSectionName ), color ), m_pCourse( pCourse ), m_pSong( pSong ) {}

	// The caption of a mode-menu entry: its command's name (empty for the
	// rest), kept once in the command rather than in every record.
	const CStdString &GetLabel() const
	{
		static const CStdString s_sNone;
		return m_pAction ? m_pAction->m_sName : s_sNone;
	}

	Course *m_pCourse = nullptr;
	Song *m_pSong = nullptr;
	// Mode-menu entries only: a list of tens of thousands of songs carries
	// no command per record. Shared, since records are copied.
	std::shared_ptr<GameCommand> m_pAction;
};

#endif
