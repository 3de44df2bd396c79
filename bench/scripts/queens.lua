-- All solutions of the nine-queens problem, by recursive placement through
-- an entry routine as in the script.
local col, diag1, diag2 = {}, {}, {}
for k = 0, 31 do col[k] = false; diag1[k] = false; diag2[k] = false end
local solutions = 0
local place
local function tryRow(row)
  if row == 9 then solutions = solutions + 1
  else
    for c = 0, 8 do
      if not col[c] and not diag1[row + c] and not diag2[row - c + 8] then
        col[c] = true; diag1[row + c] = true; diag2[row - c + 8] = true
        place(row + 1)
        col[c] = false; diag1[row + c] = false; diag2[row - c + 8] = false
      end
    end
  end
end
place = function(row) tryRow(row) end
place(0)
return solutions
