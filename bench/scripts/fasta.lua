-- A fasta-like generator: 60,000 nucleotide codes drawn by a linear
-- congruential generator through a cumulative probability table and built
-- into lines of 60; then a scan of the whole text for its GC count and a
-- hash of its characters.
local codes = "acgtBDHKMNRSVWY"
local prob = {[0] = 0.27, 0.12, 0.12, 0.27}
for k = 4, 14 do prob[k] = 0.02 end
local cum, acc = {}, 0.0
for k = 0, 14 do acc = acc + prob[k]; cum[k] = acc end
local seed, line, lines = 42, "", {}
for _ = 1, 60000 do
  seed = (seed * 3877 + 29573) % 139968
  local r = seed / 139968.0
  local k = 0
  while k < 14 and cum[k] <= r do k = k + 1 end
  line = line .. codes:sub(k + 1, k + 1)
  if #line == 60 then
    lines[#lines + 1] = line
    line = ""
  end
end
local text = table.concat(lines, ";") .. ";"
local gc, hash = 0, 0
for i = 1, #text do
  local c = text:byte(i)
  if c == 99 or c == 103 then gc = gc + 1 end
  hash = (hash * 31 + c) % 1000000007
end
return (hash * 1000000 + gc) * 1000000 + #text
