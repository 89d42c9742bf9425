#ifndef WHEEL_ITEM_BASE_DATA_H
#define WHEEL_ITEM_BASE_DATA_H

// One record of a wheel's data list. The type numbering is shared by every
// wheel and row class; derived records (music, rooms) append their fields.

#include "core/global.h"
#include "core/RageTypes.h"
#include "widgets/WheelNotifyIcon.h"
#include "widgets/WheelText.h"

enum WheelItemType
{
	TYPE_GENERIC,  // a plain entry: rooms, the "- EMPTY -" placeholder
	TYPE_SECTION,  // a header that opens or closes the entries of its name
	TYPE_SONG,
	TYPE_ROULETTE,
	TYPE_RANDOM,
	TYPE_PORTAL,   // stands for a random song when chosen
	TYPE_COURSE,
	TYPE_SORT,     // an entry of the mode menu
};

struct WheelItemBaseData
{
	WheelItemBaseData() {}
	WheelItemBaseData( WheelItemType type, WheelText sText, const RageColor &color ):
		m_sText( std::move( sText ) ), m_color( color ), m_Type( type ) {}
	virtual ~WheelItemBaseData() {}
	// Records are moved, not copied, when lists grow or are shuffled.
	WheelItemBaseData( const WheelItemBaseData & ) = default;
	WheelItemBaseData( WheelItemBaseData && ) = default;
	WheelItemBaseData &operator=( const WheelItemBaseData & ) = default;
	WheelItemBaseData &operator=( WheelItemBaseData && ) = default;

	// The label of a generic entry, a section's name, and for songs and
	// courses the section they belong to (empty without sections). Shared
	// with the other records of that text.
	WheelText m_sText;
	RageColor m_color{ 1, 1, 1, 1 };
	WheelNotifyIcon::Flags m_Flags;
	// After the flags, where it fills what would be padding: a wheel's lists
	// hold tens of thousands of records.
	WheelItemType m_Type = TYPE_GENERIC;
};

#endif
