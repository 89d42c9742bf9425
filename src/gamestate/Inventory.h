#ifndef INVENTORY_H
#define INVENTORY_H

// The battle items of one player: awarded into the player state's three
// slots as the combo reaches an item's combo, and spent on the opponent (by
// itself for players that no human controls). Draws nothing; the gameplay
// screen hosts one per player in the Battle play mode.

#include "core/global.h"
#include "actors/Actor.h"
#include "sound/RageSound.h"
#include <memory>
#include <vector>

class PlayerState;

class Inventory: public Actor
{
public:
	Inventory();
	~Inventory() override;

	void Load( PlayerState *pPlayerState );
	void Update( float fDeltaTime ) override;

	void AwardItem( int iItemIndex );
	void UseItem( int iSlot );

	struct ItemDef
	{
		int iLevel = 0;
		int iCombo = 0;
		CStdString sEffect;
	};
	// The theme's item types, shared by every inventory.
	static const std::vector<ItemDef> &GetItemDefs();

private:
	PlayerState *m_pPlayerState = nullptr;
	int m_iLastSeenCombo = 0;
	RageSound m_soundAcquireItem;
	std::vector<std::unique_ptr<RageSound>> m_vpSoundUseItem;
	RageSound m_soundItemEnding;
};

#endif
