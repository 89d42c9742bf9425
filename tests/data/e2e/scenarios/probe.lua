# The scenarios' look at a screen: the command of every menu timer (each
# result screen has one) dumps the top screen's actors into the log 2.5 s
# after the timer comes on: "probe SCREEN PATH=TEXT" for texts,
# "probe SCREEN PATH@FILE" for textures, "probe SCREEN PATH hidden", then
# "probe-done SCREEN". Lines starting with "#" are left out; the rest is
# joined into one metric (so no Lua comments).
%function(self)
	local function dump(f, path, out)
		for i = 0, f:GetNumChildren() - 1 do
			local c = f:GetChildAt(i)
			local nm = path .. (c:GetName() ~= "" and c:GetName() or "?")
			local ok, t = pcall(function() return c:GetText() end)
			if ok and t then out[#out + 1] = nm .. "=" .. t:gsub("\n", "\\n") end
			local okt, tx = pcall(function() return c:GetTexture() end)
			if okt and tx then out[#out + 1] = nm .. "@" .. tx:GetPath() end
			if c:GetHidden() then out[#out + 1] = nm .. " hidden" end
			local okn, n = pcall(function() return c:GetNumChildren() end)
			if okn and n then dump(c, nm .. "/", out) end
		end
	end
	self:addcommand("Probe", function(a)
		local s = SCREENMAN:GetTopScreen()
		local name = s and s:GetName() or ""
		local out = {}
		if s then dump(s, "", out) end
		for _, l in ipairs(out) do Trace("probe " .. name .. " " .. l) end
		Trace("probe-done " .. name)
	end)
	self:sleep(2.5)
	self:queuecommand("Probe")
end
